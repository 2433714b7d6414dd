#pragma once
// Every file and folder chooser of the program goes through here, and so does showing a
// folder in the system's file manager. Tests answer the next chooser with set_next_path: it
// is then not shown, and an empty path is a person pressing Cancel. On a screen without a
// desktop (offscreen, the tests) a folder to be shown is only remembered (last_shown_folder).

#include <QString>

class QWidget;

namespace kestrova {

class FileChooser {
public:
    // Each returns the chosen path, or an empty string when the person cancelled.
    static QString open_file(QWidget* parent, const QString& title, const QString& filter);
    static QString save_file(QWidget* parent, const QString& title, const QString& suggested, const QString& filter);
    static QString folder(QWidget* parent, const QString& title, const QString& start);

    // Opens `folder` in the system's file manager; false when it could not be opened.
    static bool show_folder(const QString& folder);

    // The next chooser returns `path` at once; answers given one after another are used
    // in that order.
    static void set_next_path(const QString& path);
    static QString last_shown_folder();

private:
    static bool answered(QString* path);
};

} // namespace kestrova
