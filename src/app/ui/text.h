#pragma once
// The program's texts are Windows-1251 bytes; Qt wants Unicode. This is the one crossing.

#include <QString>
#include <optional>
#include <string>

namespace app {

QString from_cp1251(const std::string& bytes);
// Nothing when the text holds a character the code page cannot hold.
std::optional<std::string> to_cp1251(const QString& text);

}  // namespace app
