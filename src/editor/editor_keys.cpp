/*
 * Folds ASCII letters by their offset: 'e' (101) becomes 'E' (69).
 */
#include "editor/editor_keys.h"

int UpperKey(int key) {
    return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}
