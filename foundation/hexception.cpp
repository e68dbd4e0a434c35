/*
 * Builds messages that carry a position: "Bad tag" at 3, 7 becomes "Bad tag line: 3 column: 7".
 */
#include "foundation/hexception.h"

HException::HException(const std::string &message, int line, int column)
    : m_message(message + " line: " + std::to_string(line) + " column: " + std::to_string(column))
{
}

HException::~HException() = default;
