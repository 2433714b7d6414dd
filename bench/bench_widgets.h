#pragma once
// Finding the widgets a measurement drives, by the names the screens give them.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace kestrova::bench {

// The child of `root` named `name`; a page without it cannot be measured.
template <typename T>
T* named(const QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(root.objectName().toStdString() + " has no " + name);
    return found;
}

} // namespace kestrova::bench
