#pragma once
// Saving one of the shop's documents as an A4 PDF, from wherever it is offered: the person
// names the file, the document is written (a cashier's asks the owner when it needs the
// owner), and the person is told the name it was written under, which differs from the one
// chosen when a file already had that name.

#include "core/access/actor.h"

#include <QString>

#include <functional>

class QWidget;

namespace kestrova {

class Access;

// `write` writes the chosen file and returns the name written.
void save_a4_document(QWidget* over, Access& access, const QString& suggested,
                      std::function<QString(const Actor& actor, const QString& file)> write);

} // namespace kestrova
