#pragma once
// An open file descriptor, closed on every path out of the scope that holds it.
#include <unistd.h>

struct FileDescriptor {
    int m_Fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
};
