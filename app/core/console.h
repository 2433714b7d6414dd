#pragma once
// Console lines carry a bracketed tag, such as "[DB] Initialized at ...". Each also goes
// to the log file in the data folder (see LogFile).

#include <QString>

#include <exception>

namespace kestrova {

void console_line(const QString& line);

// A failure caught at a user action: "[Tag] what failed: message".
void console_failure(const QString& tag, const QString& action, const std::exception& error);

} // namespace kestrova
