#include "net/protocol/CommandForm.h"

namespace dorvash {

std::string CommandText(std::string_view name, std::string_view arguments) {
    std::string text;
    text.reserve(name.size() + arguments.size() + 2);
    text.append(name).append("(").append(arguments).append(")");
    return text;
}

std::string FrameCommand(std::string_view commandText) {
    std::string bytes(1, kCommandSeparator);
    bytes.append(commandText);
    return bytes;
}

} // namespace dorvash
