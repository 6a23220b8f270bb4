# The Debian changelog of the release history, for scripts/deb:
#   cmake -DNEWS_FILE=NEWS.md -DMAINTAINER="Name <address>" -DOUTPUT=FILE -P debian_changelog.cmake
# Each item wrapped to 80 columns, each date in RFC 5322 form with its day of
# the week, at noon UTC.

include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)

function(news_wrap text indent result)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line AND length GREATER 76)
      string(APPEND wrapped "${line}\n${indent}")
      set(line "${word}")
    elseif(line)
      string(APPEND line " ${word}")
    else()
      set(line "${word}")
    endif()
  endforeach()
  set(${result} "${wrapped}${line}" PARENT_SCOPE)
endfunction()

set(changelog "")
foreach(version IN LISTS TESSAVOND_NEWS_VERSIONS)
  execute_process(COMMAND date -u -R -d "${news_date_${version}} 12:00"
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND changelog "tessavond (${version}) stable; urgency=medium\n\n")
  foreach(item IN LISTS news_items_${version})
    news_wrap("${item}" "    " wrapped)
    string(APPEND changelog "  * ${wrapped}\n")
  endforeach()
  string(APPEND changelog "\n -- ${MAINTAINER}  ${stamp}\n\n")
endforeach()
string(STRIP "${changelog}" changelog)
string(REPLACE "${news_semicolon}" ";" changelog "${changelog}")
file(WRITE ${OUTPUT} "${changelog}\n")
