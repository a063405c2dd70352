// Small hand-made message files: a checkpoint and messages of chosen
// numbers, block counts and texts, built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace message_test {

inline void PutField(std::string& rec, int offset, int width, const std::string& text) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    rec.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(width), field);
}

// The checkpoint with F (first message record), L (last message number)
// and A (next available record).
inline std::string Checkpoint(long long first, long long last, long long available) {
    std::string rec(128, ' ');
    PutField(rec, 0, 8, std::to_string(last));
    rec[8] = 5;
    rec[9] = 0;
    PutField(rec, 10, 10, "  4512");
    PutField(rec, 62, 5, "40000");
    PutField(rec, 67, 7, std::to_string(first));
    PutField(rec, 74, 7, std::to_string(available));
    PutField(rec, 81, 7, std::to_string(available - 1));
    PutField(rec, 88, 7, " 300");
    PutField(rec, 126, 2, "1");
    return rec;
}

struct Message {
    int number;
    std::vector<std::string> lines;
    std::string password = "";
    uint8_t status = 225;
    std::string blockCount = ""; // as stored; empty: the real count
    std::string lastRead = std::string(6, '\0');
};

// The header of a message of `blocks` records.
inline std::string Header(const Message& m, long long blocks) {
    std::string rec(128, ' ');
    PutField(rec, 1, 4, std::to_string(m.number));
    PutField(rec, 5, 31, "SENDER " + std::to_string(m.number));
    PutField(rec, 36, 22, "ALL");
    PutField(rec, 58, 8, "09:00:12");
    PutField(rec, 67, 8, "01-02-93");
    PutField(rec, 75, 25, "Subject " + std::to_string(m.number));
    PutField(rec, 100, 15, m.password);
    rec[115] = static_cast<char>(m.status);
    PutField(rec, 116, 4, m.blockCount.empty() ? std::to_string(blocks) : m.blockCount);
    rec[120] = 5;
    rec[121] = 0;
    rec.replace(122, 6, m.lastRead);
    return rec;
}

// The header and text records of a message.
inline std::string MessageRecords(const Message& m) {
    std::string body;
    for (const std::string& line : m.lines)
        body += line + '\xE3';
    body.resize((body.size() + 127) / 128 * 128, ' ');
    return Header(m, static_cast<long long>(body.size() / 128) + 1) + body;
}

// A whole file: the checkpoint, then the messages from record 2 on, with A
// the record after the last one.
inline std::string MessageFile(const std::vector<Message>& messages, long long last = -1) {
    std::string records;
    int highest = 0;
    for (const Message& m : messages) {
        records += MessageRecords(m);
        highest = std::max(highest, m.number);
    }
    const long long available = 2 + static_cast<long long>(records.size() / 128);
    return Checkpoint(2, last < 0 ? highest : last, available) + records;
}

// Messages 101.. of one text line each: every message two records long.
inline std::vector<Message> Numbered(int count) {
    std::vector<Message> out;
    for (int i = 0; i < count; ++i)
        out.push_back({101 + i, {"Text of " + std::to_string(101 + i)}});
    return out;
}

} // namespace message_test
