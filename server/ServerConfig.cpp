#include "ServerConfig.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace dorvash::server {

namespace {

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::string ApplyServerConfig(std::string_view text, const std::string& fileName,
                              ServerOptions& options) {
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return where + "expected KEY = VALUE, got \"" + std::string(line) + "\"";
        }
        const std::string key(Trim(line.substr(0, equals)));
        const std::string value(Trim(line.substr(equals + 1)));
        switch (SetServerOption(options, key, value)) {
        case OptionResult::Set:
            break;
        case OptionResult::UnknownName:
            return where + "unknown key \"" + key + "\"";
        case OptionResult::BadValue:
            return where + "bad value for " + key + ": \"" + value + "\"";
        }
    }
    return {};
}

std::string LoadServerConfig(const std::string& path, ServerOptions& options) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return "cannot read " + path + ": it is a folder";
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        return "cannot read " + path + ": " + std::strerror(errno);
    }
    return ApplyServerConfig(text, path, options);
}

} // namespace dorvash::server
