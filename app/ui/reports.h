#pragma once

#include <QWidget>

namespace kestrova {

// Placeholder page until the real screen is built.
class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget* parent = nullptr);
    void retranslate_ui() {}
    void refresh() { ++refresh_count; }
    int refresh_count = 0;
};

} // namespace kestrova
