#pragma once
// The messages between a batch and its worker processes, over pipes. A message
// is a kind letter, a song's index and a payload; the payload is a list of
// fields, each its length, ':', and its bytes, so that track names with commas,
// quotes or line ends cross whole.
//
// The batch asks: 'M' make song i; 'G' go on and replace the files of the song
// that is ready; 'S' stop (drop it). A closed pipe: no more songs.
// A worker answers: 'R' song i is written and ready to replace its files;
// 'D' done (the song's row and what the worker said while making it);
// 'F' failed, 'I' interrupted (what it said).
#include "cli/SongTable.h"

#include <string>
#include <string_view>

struct BatchMessage {
    char m_Kind = 0;
    int m_Index = -1;
    std::string m_Payload;
};

class BatchChannel {
public:
    // Collects bytes from one descriptor and hands out the messages in them.
    class Reader {
    public:
        explicit Reader(int fd) : m_Fd(fd) {}
        // Reads what is there (blocking when the descriptor blocks); false at the end
        // of the stream or on a read error.
        bool Fill();
        // The next complete message; false when none is complete yet or the bytes are
        // no message (then Broken()).
        bool Next(BatchMessage& message);
        bool Broken() const { return m_Broken; }
        // Blocks until a message arrives; false at the end of the stream.
        bool Wait(BatchMessage& message);

    private:
        int m_Fd;
        std::string m_Buffer;
        bool m_Broken = false;
    };

    // Writes the whole message; false when the other end has gone.
    static bool Send(int fd, const BatchMessage& message);

    static void PutField(std::string& payload, std::string_view field);
    static bool TakeField(std::string_view& payload, std::string& field);

    static std::string EncodeRow(const SongRow& row);
    static bool DecodeRow(std::string_view& payload, SongRow& row);
};
