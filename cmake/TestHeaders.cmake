# GoogleTest and the headers most tests include, parsed once per test program rather than
# once per file. QT adds the Qt headers, for programs that link Qt.
function(lanthorn_test_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "")
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <optional> <string> <vector>)
  if(arg_QT)
    target_precompile_headers(${target} PRIVATE
      <QCoreApplication> <QDir> <QFile> <QProcess> <QTemporaryDir> <QTimer>)
  endif()
endfunction()
