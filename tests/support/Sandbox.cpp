/*
 * Gives each test an application folder and a config folder under one temporary directory, and
 * records the messages the program would show. The constructor points the program at both folders
 * and installs the message hook. The destructor removes the override and the hook, so nothing
 * writes into this object's list once it is gone.
 */
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "app/WColler.h"
#include "platform/AppFolder.h"
#include "platform/MessageBox.h"

Sandbox::Sandbox() {
    QDir().mkpath(appFolder());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
    platform::setApplicationFolderOverride(appFolder());
    platform::setMessageHook([this](const QString& text) { messages.append(text); });
}

Sandbox::~Sandbox() {
    platform::setApplicationFolderOverride(QString());
    platform::setMessageHook({});
}

void Sandbox::makeFolders(const QString& relative) const {
    QDir().mkpath(appFolder() + u'/' + relative);
}

static void writeBytes(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure, and qFatal ends the run rather than let a test go on
    // without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write test file %s", qPrintable(path));
}

void Sandbox::writeFile(const QString& relative, const QByteArray& content) const {
    writeBytes(appFolder() + u'/' + relative, content);
}

void Sandbox::writeConfig(const QString& name, const QByteArray& content) const {
    writeBytes(configFile(name), content);
}

QByteArray Sandbox::readConfig(const QString& name) const {
    QFile file(configFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<app::WColler> Sandbox::open() const {
    return std::make_unique<app::WColler>();
}

QByteArray cp1252Template(const QString& text) {
    QString crlf = text;
    crlf.replace(u'\n', QLatin1String("\r\n"));
    QStringEncoder encoder("windows-1252");
    // Without a windows-1252 codec the text falls back to Latin-1, which agrees with it outside
    // 0x80 to 0x9F.
    if (!encoder.isValid())
        return crlf.toLatin1();
    return encoder.encode(crlf);
}
