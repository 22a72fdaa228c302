# Precompiled headers: most of a translation unit's compile time is the parse of Qt's headers (about 120,000
# lines for a widget file). Each set of headers below is compiled once per build and read back by every
# target of the same compile flags (REUSE_FROM), so the program's own targets share one and the tests
# another (the tests are built without quipstack_strict's definitions, which change Qt's headers).
# GCC refuses a precompiled header made with other definitions with -Winvalid-pch, an error under
# QUIPSTACK_WERROR: a mismatch fails the build rather than quietly parsing everything again.
# Off: -DQUIPSTACK_PCH=OFF. clang-tidy and clazy read the compile database without them (GCC's .gch is not
# clang's format): see scripts/static-analysis.sh.
option(QUIPSTACK_PCH "Precompile the Qt and QScintilla headers" ON)

# The headers that most of src/ includes; only Qt, QScintilla and the standard library (ours change too often).
set(QUIPSTACK_PCH_HEADERS
    <algorithm>
    <functional>
    <memory>
    <optional>
    <vector>
    <QAction>
    <QApplication>
    <QByteArray>
    <QCheckBox>
    <QComboBox>
    <QCoreApplication>
    <QDateTime>
    <QDialog>
    <QDir>
    <QFile>
    <QFileInfo>
    <QFont>
    <QGuiApplication>
    <QHBoxLayout>
    <QHash>
    <QKeyEvent>
    <QLabel>
    <QLineEdit>
    <QList>
    <QMap>
    <QMenu>
    <QObject>
    <QPainter>
    <QPushButton>
    <QRadioButton>
    <QSet>
    <QString>
    <QStringList>
    <QTimer>
    <QVBoxLayout>
    <QWidget>
    <Qsci/qsciscintillabase.h>
)

# quipstack_pch_host(HOST [HEADERS...] LINK LIBRARIES...): HOST, an object library of an empty file, compiles
# the headers with what LIBRARIES bring (include folders and definitions). GCC takes a precompiled header
# only where every definition made when it was compiled is made alike, so a host links exactly what the
# targets that reuse it have in common; a target may add definitions of its own that Qt's headers ignore.
function(quipstack_pch_host host)
    if(NOT QUIPSTACK_PCH)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp
        CONTENT "// Compiled only for its precompiled headers (cmake/Precompiled.cmake).\n")
    add_library(${host} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
    target_link_libraries(${host} PRIVATE ${arg_LINK})
    target_precompile_headers(${host} PRIVATE ${QUIPSTACK_PCH_HEADERS} ${arg_UNPARSED_ARGUMENTS})
endfunction()

# quipstack_pch_reuse(HOST TARGET...): each TARGET reads HOST's precompiled headers, but for its moc file:
# most targets' is empty (the sources include their own moc output), and loading the headers costs more
# than they save on the few that are not.
function(quipstack_pch_reuse host)
    if(QUIPSTACK_PCH)
        foreach(target IN LISTS ARGN)
            target_precompile_headers(${target} REUSE_FROM ${host})
            get_target_property(folder ${target} BINARY_DIR)
            set_source_files_properties(${folder}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endforeach()
    endif()
endfunction()
