#pragma once
// Fields made with the object name by which the tests and the failure guard find them.

#include <QString>
#include <QWidget>

namespace kestrova {

template <typename Widget>
Widget* make_named(const QString& object_name, QWidget* parent)
{
    auto* made = new Widget(parent);
    made->setObjectName(object_name);
    return made;
}

} // namespace kestrova
