#pragma once

#include <QWidget>

namespace kestrova {

// Placeholder page until the real screen is built.
class POSScreen : public QWidget {
    Q_OBJECT
public:
    explicit POSScreen(QWidget* parent = nullptr);
    void retranslate_ui() {}
    void refresh() { ++refresh_count; }
    int refresh_count = 0;
};

} // namespace kestrova
