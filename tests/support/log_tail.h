/*
 * Notes the log file's size at construction and later returns just the bytes past it, reading the
 * file afresh on each call.
 */
#pragma once

#include "core/logging/logging_manager.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tavrel::testing {

// The lines the log service wrote since construction, read back from its file.
class LogTail final
{
public:
    LogTail() : m_file(LoggingManager::instance().logFile())
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_file, error);
        // A file that does not exist yet counts as empty, so its whole later content is new.
        m_offset = error ? 0 : size;
    }

    std::string text() const
    {
        std::ifstream in(m_file, std::ios::binary);
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        // Guards substr, which throws when the offset lies past the end.
        return m_offset < all.size() ? all.substr(m_offset) : std::string();
    }
    bool contains(const std::string &fragment) const
    {
        return text().find(fragment) != std::string::npos;
    }

private:
    std::filesystem::path m_file;
    std::uintmax_t m_offset = 0;
};

} // namespace tavrel::testing
