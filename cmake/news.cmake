# Reads the release history NEWS_FILE (NEWS.md): every version with its date
# and its changes. Sets TESSAVOND_NEWS_VERSIONS (newest first), for each
# version news_date_<version> and the list news_items_<version>, and
# TESSAVOND_RELEASE_DATE, the newest entry's date. A semicolon in an item is
# kept as the character news_semicolon, since it would split CMake's lists.

file(READ ${NEWS_FILE} news)
string(ASCII 31 news_semicolon)
string(REPLACE ";" "${news_semicolon}" news "${news}")
string(REPLACE "\n" ";" news_lines "${news}")

set(TESSAVOND_NEWS_VERSIONS)
set(news_version "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(news_version ${CMAKE_MATCH_1})
    list(APPEND TESSAVOND_NEWS_VERSIONS ${news_version})
    set(news_date_${news_version} ${CMAKE_MATCH_2})
    set(news_items_${news_version})
  elseif(news_version AND line MATCHES "^- (.+)$")
    list(APPEND news_items_${news_version} "${CMAKE_MATCH_1}")
  elseif(news_version AND line MATCHES "^  +(.+)$")
    list(POP_BACK news_items_${news_version} item)
    list(APPEND news_items_${news_version} "${item} ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^#")
    set(news_version "")
  endif()
endforeach()
if(NOT TESSAVOND_NEWS_VERSIONS)
  message(FATAL_ERROR "${NEWS_FILE} holds no entry \"## VERSION (YYYY-MM-DD)\"")
endif()
list(GET TESSAVOND_NEWS_VERSIONS 0 newest)
set(TESSAVOND_RELEASE_DATE ${news_date_${newest}})
