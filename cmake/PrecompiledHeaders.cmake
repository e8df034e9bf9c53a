# Precompiled Qt and QCoro headers.
#
# Parsing Qt's and QCoro's headers is most of a cold build's time, and every
# test is a translation unit of its own, so each target reuses one of four
# shared precompiled headers instead of parsing them again. GCC takes a
# precompiled header only where the macros it tested are defined alike; of
# Qt's per-module macros only QtTest's headers test any (QT_GUI_LIB,
# QT_WIDGETS_LIB, QT_NETWORK_LIB, QT_TESTCASE_*), so a test is given the
# whole set of its kind and the per-folder test-case paths, which nothing here
# uses, are left undefined.
option(VANDREL_PRECOMPILE_HEADERS "Precompile the Qt and QCoro headers" ON)
if(VANDREL_PRECOMPILE_HEADERS)
  # libsecret's flags define _REENTRANT, which the C library's headers test:
  # compile everything with threads, as Qt runs anyway, so one header fits all.
  add_compile_options(-pthread)
endif()

set(VANDREL_PCH_CORE
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDebug> <QDir>
  <QElapsedTimer> <QFile> <QFileInfo> <QFuture> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QLocale> <QLockFile> <QMutex>
  <QObject> <QPointer> <QProcess> <QRegularExpression> <QSaveFile> <QSet>
  <QStandardPaths> <QString> <QStringList> <QTimeZone> <QTimer> <QUrl>
  <QLocalSocket> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <QCoroTask> <QCoroSignal> <QCoroFuture> <QCoroNetworkReply>)
set(VANDREL_PCH_GUI
  <QAbstractButton> <QAccessible> <QAction> <QApplication> <QCheckBox>
  <QColor> <QDialog> <QFrame> <QGuiApplication> <QHBoxLayout> <QIcon>
  <QKeyEvent> <QLabel> <QLineEdit> <QListView> <QMenu> <QMessageBox>
  <QMouseEvent> <QPainter> <QPainterPath> <QPalette> <QPushButton> <QScreen>
  <QScrollArea> <QScrollBar> <QStyledItemDelegate> <QToolButton>
  <QVBoxLayout> <QWidget>)
set(VANDREL_PCH_TEST <QSignalSpy> <QTest>)

# The links whose usage requirements reach a target's compilation: its own,
# then what each of those passes on (a LINK_ONLY dependency passes nothing).
function(_vandrel_usage_closure out)
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(alias ${item} ALIASED_TARGET)
    if(alias)
      set(item ${alias})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND queue ${passed})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_vandrel_pch_kind target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links "")
  endif()
  _vandrel_usage_closure(closure ${links})
  if(NOT Qt6::Core IN_LIST closure)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(kind core)
  foreach(gui Qt6::Gui Qt6::Widgets)
    get_target_property(real ${gui} ALIASED_TARGET)
    if(${gui} IN_LIST closure OR (real AND real IN_LIST closure))
      set(kind gui)
    endif()
  endforeach()
  foreach(test Qt6::Test Qt6::TestPrivate)
    if(TARGET ${test})
      get_target_property(real ${test} ALIASED_TARGET)
      if(${test} IN_LIST closure OR (real AND real IN_LIST closure))
        set(kind test_${kind})
      endif()
    endif()
  endforeach()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# What a test of each kind is compiled with, the precompiled header's own
# target included.
function(_vandrel_pch_test_usage target kind)
  if(kind STREQUAL "test_gui")
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Network)
  endif()
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# The shared header's own target defines only the macros that every target
# of its kind defines alike: a macro defined here must be defined alike where
# the header is used. Its headers come from their include folders alone.
function(_vandrel_make_pch kind)
  set(dir ${CMAKE_BINARY_DIR}/precompiled)
  # Written only when it differs, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT ${dir}/${kind}.cpp CONTENT "// Builds the shared precompiled header.\n")
  add_library(vandrel_pch_${kind} STATIC ${dir}/${kind}.cpp)
  set_target_properties(vandrel_pch_${kind} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(vandrel_pch_${kind} PRIVATE Qt6::Core)
  set(headers ${VANDREL_PCH_CORE})
  set(modules Qt6::Network QCoro6::Core QCoro6::Network)
  if(kind MATCHES "gui")
    list(APPEND headers ${VANDREL_PCH_GUI})
    list(APPEND modules Qt6::Gui Qt6::Widgets)
  endif()
  if(kind MATCHES "^test_")
    list(APPEND headers ${VANDREL_PCH_TEST})
    list(APPEND modules Qt6::Test)
    target_compile_definitions(vandrel_pch_${kind} PRIVATE QT_NETWORK_LIB)
    if(kind STREQUAL "test_gui")
      target_compile_definitions(vandrel_pch_${kind} PRIVATE QT_GUI_LIB QT_WIDGETS_LIB)
    endif()
  endif()
  foreach(module ${modules})
    target_include_directories(vandrel_pch_${kind} SYSTEM PRIVATE
                               $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(vandrel_pch_${kind} PRIVATE ${headers})
endfunction()

# Every C++ target defined in a folder and the folders below it.
function(_vandrel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _vandrel_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A target's moc collection compiles nothing when none of its headers needs
# moc (a test's moc output is included by its source), and then loading the
# shared header would be all of its cost.
function(_vandrel_skip_empty_moc_collection target sources)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(header ${source} ABSOLUTE BASE_DIR ${source_dir})
    string(REGEX REPLACE "\\.[^./]*$" ".h" header ${header})
    if(EXISTS ${header})
      file(STRINGS ${header} moc_macros REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
      if(moc_macros)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen_dir)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(autogen_dir ${binary_dir}/${target}_autogen)
  endif()
  set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Gives every C++ target of the tree the shared header of its kind.
function(vandrel_precompile_headers)
  if(NOT VANDREL_PRECOMPILE_HEADERS)
    return()
  endif()
  _vandrel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(kind core gui test_core test_gui)
    _vandrel_make_pch(${kind})
  endforeach()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(all_sources ${target} SOURCES)
    set(sources ${all_sources})
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    _vandrel_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    if(kind MATCHES "^test_")
      _vandrel_pch_test_usage(${target} ${kind})
    endif()
    target_precompile_headers(${target} REUSE_FROM vandrel_pch_${kind})
    _vandrel_skip_empty_moc_collection(${target} "${all_sources}")
  endforeach()
endfunction()
