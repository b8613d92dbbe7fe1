// Every #include of the tree against the layer table beside this file: arrows point down only.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Reads the layer table. Each line is either "layer NAME paths : uses" or "outside NAME paths :
// ...", and a # starts a comment. Each layer gets the full set of names it may reach through its
// uses. Any error throws at once, so an accepted table is complete and free of loops.
class LayerTable
{
public:
    // Throws std::runtime_error naming the line of a line it cannot read, a name it does not
    // know, or a loop of layers that use each other.
    explicit LayerTable(const QString& text)
    {
        // The captures are the kind, the name, the paths up to the first colon, and the rest of
        // the line as the used names. A line without a colon does not match.
        static const QRegularExpression lineRe(
            QStringLiteral(R"(^(layer|outside)\s+(\w+)\s*([^:]*):(.*)$)"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Text from the first # on is dropped, so a comment line, such as "# fine" in the
            // bad-table test, becomes empty and is skipped.
            const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            const auto m = lineRe.match(line);
            if (!m.hasMatch())
                Fail(i + 1, QStringLiteral("cannot read \"%1\"").arg(line));
            const QString name = m.captured(2);
            // Layers and outside libraries share one set of names, so neither may reuse the
            // other's name.
            if (m_layers.contains(name) || m_outside.contains(name))
                Fail(i + 1, QStringLiteral("%1 is named twice").arg(name));
            const QStringList paths =
                m.captured(3).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // For an outside library only the paths are kept; what follows the colon is not read.
            if (m.captured(1) == QLatin1String("outside")) {
                m_outside.insert(name, paths);
                continue;
            }
            // File order, so the checks below fail on the first bad line as written in the file
            // and not in hash order.
            m_order << name;
            Layer& layer = m_layers[name];
            layer.line = i + 1;
            layer.rule = QStringLiteral("%1 : %2").arg(name, m.captured(4).simplified());
            layer.uses = m.captured(4).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& path : paths) {
                if (m_pathLayer.contains(path))
                    Fail(i + 1, QStringLiteral("%1 is in two layers").arg(path));
                m_pathLayer.insert(path, name);
            }
        }
        // Uses are checked only after every line is read, so a layer may name one declared further
        // down. Names starting with "Qt" pass here and are checked against Qt's headers by the
        // first test.
        for (const QString& name : m_order) {
            for (const QString& used : m_layers[name].uses) {
                if (!m_layers.contains(used) && !m_outside.contains(used) && !IsQtModule(used))
                    Fail(m_layers[name].line,
                         QStringLiteral("%1 uses %2, which is no layer").arg(name, used));
            }
        }
        // Reach runs only once every name is known, and it throws on any loop through the layer.
        for (const QString& name : m_order)
            m_layers[name].reach = Reach(name);
    }

    static bool IsQtModule(const QString& name) { return name.startsWith(QLatin1String("Qt")); }

    // The layer of a file, by its path from the root; empty when none holds it.
    QString LayerOf(const QString& file) const
    {
        // The longest matching path wins. A path ending in "/" is a folder that holds everything
        // under it, and any other path matches a file's path without its extension. For example,
        // p/rich/Edit.cpp matches "p/rich/" (7 characters) and "p/rich/Edit" (11), so it is in
        // layer edit.
        QString best;
        qsizetype bestLength = -1;
        const QString stem = file.left(file.lastIndexOf(QLatin1Char('.')));
        for (auto it = m_pathLayer.begin(); it != m_pathLayer.end(); ++it) {
            const QString& path = it.key();
            const bool holds =
                path.endsWith(QLatin1Char('/')) ? file.startsWith(path) : stem == path;
            if (holds && path.size() > bestLength) {
                best = it.value();
                bestLength = path.size();
            }
        }
        return best;
    }

    // The outside library a header belongs to (Qt's are found apart); empty when none.
    QString OutsideOf(const QString& header) const
    {
        // Returns the first outside library in hash order whose folder holds the header or whose
        // file path equals it.
        for (auto it = m_outside.begin(); it != m_outside.end(); ++it) {
            for (const QString& path : it.value()) {
                if (path.endsWith(QLatin1Char('/')) ? header.startsWith(path) : header == path)
                    return it.key();
            }
        }
        return {};
    }

    bool MayUse(const QString& layer, const QString& used) const
    {
        // For example, in the check test top uses db and edit, and edit uses ui, so top may
        // include p/ui/Forms.h.
        return layer == used || m_layers.value(layer).reach.contains(used);
    }

    QString Rule(const QString& layer) const
    {
        const Layer l = m_layers.value(layer);
        return QStringLiteral("\"%1\" (layers.txt:%2)").arg(l.rule).arg(l.line);
    }

    // Each Qt name that any layer uses, listed once, for the check that Qt really has such a
    // module.
    QStringList QtModules() const
    {
        QStringList modules;
        for (const Layer& layer : m_layers) {
            for (const QString& used : layer.uses) {
                if (IsQtModule(used) && !modules.contains(used))
                    modules << used;
            }
        }
        return modules;
    }

private:
    struct Layer
    {
        // The layer's line in the table, used in messages and as the line a loop is reported
        // against.
        int line = 0;
        QString rule;
        QStringList uses;
        // Every layer, outside library or Qt module reachable from this layer through its uses,
        // directly or through other layers.
        QSet<QString> reach;
    };

    // Every message starts with "layers.txt:N:", which the bad-table cases match on.
    [[noreturn]] static void Fail(int line, const QString& what)
    {
        throw std::runtime_error(
            QStringLiteral("layers.txt:%1: %2").arg(line).arg(what).toStdString());
    }

    // Walks the uses depth first with a stack of names and the chain that led to each. Each name
    // is expanded once, and outside or Qt names have no Layer, so they end the walk. For example,
    // with a → b → c → a, the chain grows from a to a, b, c and fails with "a -> b -> c -> a".
    QSet<QString> Reach(const QString& from) const
    {
        QSet<QString> reach;
        std::vector<std::pair<QString, QStringList>> todo{{from, {from}}};
        while (!todo.empty()) {
            const auto [name, chain] = todo.back();
            todo.pop_back();
            for (const QString& used : m_layers.value(name).uses) {
                if (used == from)
                    Fail(m_layers.value(from).line,
                         QStringLiteral("layers use each other: %1")
                             .arg((chain + QStringList{used}).join(QLatin1String(" -> "))));
                if (!reach.contains(used)) {
                    reach.insert(used);
                    todo.push_back({used, chain + QStringList{used}});
                }
            }
        }
        return reach;
    }

    QStringList m_order;
    QHash<QString, Layer> m_layers;
    QHash<QString, QStringList> m_outside;
    QHash<QString, QString> m_pathLayer;
};

// What the check needs to know of the tree and of Qt's headers.
struct Tree
{
    // Both lookups are passed in, so the check runs the same on a made-up tree in tests and on the
    // real source tree.
    std::function<bool(const QString&)> hasFile; // by path from the root
    std::function<QString(const QString&)>
        qtModuleOf; // "QtWidgets" for "QLabel"; empty if not Qt's
};

// One message per include that runs against the table: file, line, include and rule.
QStringList CheckIncludes(const LayerTable& table, const Tree& tree, const QString& file,
                          const QString& source)
{
    // A file in no layer gives this single message, and its includes are not checked.
    const QString layer = table.LayerOf(file);
    if (layer.isEmpty())
        return {QStringLiteral("%1: belongs to no layer of tests/layers/layers.txt").arg(file)};

    // Spaces are allowed before the # and around "include", but the line must start with them. So
    // "// #include ..." is not an include, as one of the test cases shows.
    static const QRegularExpression includeRe(
        QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QStringList problems;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = includeRe.match(lines[i]);
        if (!m.hasMatch())
            continue;
        const bool quoted = m.captured(1) == QLatin1String("\"");
        const QString header = m.captured(2);
        const QString spelled = quoted ? QLatin1Char('"') + header + QLatin1Char('"')
                                       : QLatin1Char('<') + header + QLatin1Char('>');
        const QString where =
            QStringLiteral("%1:%2: #include %3").arg(file).arg(i + 1).arg(spelled);
        QString used;
        // A header is first looked up as a path from the root. A quoted include must be such a
        // path, and an angle include that is not one is tried as a Qt header and then as an
        // outside library's.
        if (tree.hasFile(header)) {
            used = table.LayerOf(header);
        } else if (quoted) {
            problems << QStringLiteral("%1 names no file by its path from the root, as the "
                                       "tree's headers are included")
                            .arg(where);
            continue;
        } else {
            used = tree.qtModuleOf(header);
            if (used.isEmpty())
                used = table.OutsideOf(header);
        }
        // A header that resolves to nothing, such as <vector>, is not checked.
        if (used.isEmpty() || table.MayUse(layer, used))
            continue;
        problems << QStringLiteral("%1 reaches %2, which layer %3 may not use: %4")
                        .arg(where, used, layer, table.Rule(layer));
    }
    return problems;
}

// Qt's module of a header such as <QLabel> or <QtWidgets/QLabel>, from Qt's header folder.
class QtHeaders
{
public:
    // Every folder named Qt* under Qt's header folder is a module. A header found in more than one
    // module keeps the first module seen.
    explicit QtHeaders(const QString& folder)
    {
        const QDir dir(folder);
        for (const QString& module : dir.entryList({QStringLiteral("Qt*")}, QDir::Dirs)) {
            m_modules << module;
            for (const QString& header : QDir(dir.filePath(module)).entryList(QDir::Files)) {
                if (!m_moduleOf.contains(header))
                    m_moduleOf.insert(header, module);
            }
        }
    }

    bool HasModule(const QString& module) const { return m_modules.contains(module); }

    QString ModuleOf(const QString& header) const
    {
        // "QtWidgets/QLabel" gives QtWidgets when that folder exists and empty when it does not,
        // and a bare "QLabel" is looked up by name.
        const QString first = header.section(QLatin1Char('/'), 0, 0);
        if (header.contains(QLatin1Char('/')))
            return m_modules.contains(first) ? first : QString();
        return m_moduleOf.value(header);
    }

private:
    QSet<QString> m_modules;
    QHash<QString, QString> m_moduleOf;
};

QString ReadFile(const QString& path)
{
    QFile file(path);
    // Throws instead of returning empty, so a missing table or source fails the test loudly.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// The tree's C++ files by path from the root, leaving out hidden folders and build trees.
void CollectSources(const QDir& root, const QString& folder, QStringList& out)
{
    const QDir dir(root.filePath(folder));
    // A folder with CMakeCache.txt is a build tree and is skipped along with everything under it.
    // Hidden folders never appear, because entryList without QDir::Hidden leaves them out.
    if (dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    // The root has an empty prefix, so the collected paths start without a slash, in the same form
    // the table's paths use.
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        CollectSources(root, prefix + sub, out);
    for (const QString& file :
         dir.entryList({"*.h", "*.hpp", "*.cpp", "*.cc", "*.cxx", "*.inl"}, QDir::Files))
        out << prefix + file;
}

LayerTable TreeTable()
{
    return LayerTable(ReadFile(QStringLiteral(VYN_SOURCE_DIR "/tests/layers/layers.txt")));
}

TEST(Layers, TableIsSoundAndBadTablesAreRefused)
{
    const LayerTable table = TreeTable();
    const QtHeaders qt(QStringLiteral(VYN_QT_HEADERS));
    // Each Qt module that the table names must exist as a folder among Qt's headers.
    for (const QString& module : table.QtModules())
        EXPECT_TRUE(qt.HasModule(module)) << module.toStdString() << " is no Qt module";

    const std::vector<std::pair<const char*, const char*>> bad = {
        {"layer a x/ : b\nlayer b y/ : c\nlayer c z/ : a\n",
         "layers use each other: a -> b -> c -> a"},
        {"layer a x/ : nowhere\n", "layers.txt:1: a uses nowhere, which is no layer"},
        {"layer a x/ :\nlayer b x/ : a\n", "layers.txt:2: x/ is in two layers"},
        {"# fine\nlayer a x/\n", "layers.txt:2: cannot read"},
    };
    for (const auto& [text, message] : bad) {
        try {
            // Constructing must throw, so reaching the next line means the table was wrongly
            // accepted.
            LayerTable{QString::fromUtf8(text)};
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << e.what() << "\nwanted: " << message;
        }
    }
}

TEST(Layers, CheckNamesFileLineAndRule)
{
    // The paths of edit include "p/rich/Edit", which sits inside rich's folder. That lets
    // p/rich/Edit.cpp include ui while the other files in p/rich/ may not.
    const LayerTable table(QStringLiteral(R"(
outside SQLite sqlite3.h : SQLite::SQLite3
layer core  p/core/ : QtCore
layer db    p/db/   : core SQLite    # no widgets
layer ui    p/ui/   : core QtWidgets
layer rich  p/rich/ : core
layer edit  p/rich/Edit : rich ui
layer top   top/    : db edit
)"));
    const QSet<QString> files = {"p/core/Object.h", "p/db/DataSet.h", "p/ui/Forms.h",
                                 "p/rich/Rtf.h"};
    // A fake tree with four files, and Qt lookups that know only QWidget, QtWidgets/ paths and
    // QString.
    const Tree tree{[&](const QString& f) { return files.contains(f); },
                    [](const QString& h) {
                        return h == QLatin1String("QWidget") ||
                                       h.startsWith(QLatin1String("QtWidgets/"))
                                   ? QStringLiteral("QtWidgets")
                               : h == QLatin1String("QString") ? QStringLiteral("QtCore")
                                                               : QString();
                    }};
    struct Case
    {
        const char* file;
        const char* source;
        const char* problem; // empty: none
    };
    const std::vector<Case> cases = {
        {"p/db/DataSet.cpp", "#include \"p/db/DataSet.h\"\n#include \"p/core/Object.h\"\n", ""},
        {"p/db/DataSet.cpp",
         "#include \"p/core/Object.h\"\n  #  include \"p/ui/Forms.h\" // why not\n",
         "p/db/DataSet.cpp:2: #include \"p/ui/Forms.h\" reaches ui, which layer db may not use: "
         "\"db : core SQLite\" (layers.txt:4)"},
        {"p/db/Fields.cpp", "#include <QString>\n#include <sqlite3.h>\n#include <vector>\n", ""},
        {"p/db/Fields.cpp", "\n\n#include <QWidget>\n",
         "p/db/Fields.cpp:3: #include <QWidget> reaches QtWidgets"},
        {"p/db/Fields.cpp", "#include <QtWidgets/QLabel>\n",
         "Fields.cpp:1: #include <QtWidgets/QLabel> reaches QtWidgets"},
        {"p/core/Object.cpp", "#include <sqlite3.h>\n",
         "Object.cpp:1: #include <sqlite3.h> reaches SQLite"},
        {"p/core/Object.cpp", "// #include \"p/ui/Forms.h\"\n", ""},
        {"top/Unit.cpp",
         "#include \"p/core/Object.h\"\n#include \"p/ui/Forms.h\"\n#include <QWidget>\n", ""},
        {"p/rich/Edit.cpp", "#include \"p/ui/Forms.h\"\n", ""},
        {"p/rich/RtfReader.cpp", "#include \"p/ui/Forms.h\"\n",
         "RtfReader.cpp:1: #include \"p/ui/Forms.h\" reaches ui, which layer rich may not use"},
        {"p/ui/Forms.cpp", "#include \"Forms.h\"\n",
         "p/ui/Forms.cpp:1: #include \"Forms.h\" names no file by its path from the root"},
        {"elsewhere/Tool.cpp", "#include <vector>\n", "elsewhere/Tool.cpp: belongs to no layer"},
    };
    for (const Case& c : cases) {
        const QStringList problems =
            CheckIncludes(table, tree, QString::fromUtf8(c.file), QString::fromUtf8(c.source));
        // An empty expected problem means the file must produce no messages.
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.isEmpty()) << c.file << ": " << problems.join('\n').toStdString();
        } else {
            // Otherwise exactly one message, containing the expected text.
            ASSERT_EQ(problems.size(), 1) << c.file << ": " << problems.join('\n').toStdString();
            EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.problem)))
                << problems[0].toStdString() << "\nwanted: " << c.problem;
        }
    }
}

TEST(Layers, EveryIncludeOfTheTreePointsDown)
{
    const LayerTable table = TreeTable();
    const QtHeaders qt(QStringLiteral(VYN_QT_HEADERS));
    const QDir root(QStringLiteral(VYN_SOURCE_DIR));
    const Tree tree{[&](const QString& f) { return QFileInfo(root.filePath(f)).isFile(); },
                    [&](const QString& h) { return qt.ModuleOf(h); }};
    QStringList sources;
    CollectSources(root, QString(), sources);
    // Proves that the source root is the real tree before the tree is checked, so an empty scan
    // cannot pass.
    ASSERT_TRUE(sources.contains(QStringLiteral("platform/db/DataSet.cpp"))) << VYN_SOURCE_DIR;
    for (const QString& file : sources) {
        // Each problem is a separate failure, so every bad include in the tree is listed.
        for (const QString& problem :
             CheckIncludes(table, tree, file, ReadFile(root.filePath(file))))
            ADD_FAILURE() << problem.toStdString();
    }
}

} // namespace
