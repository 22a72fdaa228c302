#pragma once

#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace app {
class WColler;
}

// A temporary application folder and config folder for one test, and the messages the program showed.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();

    QString appFolder() const { return root_.path() + QStringLiteral("/app"); }
    QString configFolder() const { return root_.path() + QStringLiteral("/config"); }
    QString library() const { return appFolder() + QStringLiteral("/Gabarit"); }
    QString configFile(const QString& name) const { return configFolder() + u'/' + name; }

    // Paths are relative to the application folder.
    void makeFolders(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& content) const;
    void writeConfig(const QString& name, const QByteArray& content) const;
    QByteArray readConfig(const QString& name) const;

    // Opens the main window on this sandbox, as start-up does.
    std::unique_ptr<app::WColler> open() const;

    QStringList messages;

private:
    QTemporaryDir root_;
};

// Windows-1252 with CR LF line breaks, as library authors write templates; `text` uses \n.
QByteArray cp1252Template(const QString& text);
