#pragma once
// Console lines carry a bracketed tag, such as "[DB] Initialized at ...". There is no log file.

#include <QString>

#include <exception>

namespace kestrova {

void console_line(const QString& line);

// A failure caught at a user action: "[Tag] what failed: message".
void console_failure(const QString& tag, const QString& action, const std::exception& error);

} // namespace kestrova
