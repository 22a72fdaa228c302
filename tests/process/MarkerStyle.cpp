// A style plugin that leaves a mark when it is loaded: it stands for a library that someone put where the
// program might look for plugins.
#include <cstdlib>
#include <QFile>
#include <QStyle>
#include <QStylePlugin>

namespace {
// Runs when the library is loaded, before Qt asks it for anything.
[[maybe_unused]] const bool marked = [] {
    if (const char* path = std::getenv("QUIPSTACK_PLUGIN_MARK")) {
        QFile mark(QFile::decodeName(path));
        if (mark.open(QIODevice::WriteOnly))
            mark.write("loaded\n");
    }
    return true;
}();
} // namespace

class MarkerStyle : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "MarkerStyle.json")
public:
    QStyle* create(const QString&) override { return nullptr; }
};

#include "MarkerStyle.moc"
