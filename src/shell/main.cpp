// tarn-mgr: start-up lives in the shell; this placeholder is replaced by it.
int main() { return 0; }
