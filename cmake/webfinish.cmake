# After the browser build links (cmake -P, with DIR the build folder and PAGE the page's sources):
# stamps the service worker with a version made of the served files' contents, so any change
# to the game or the page is a new version, and writes a gzip copy beside each file that
# compresses well, for a server to send to a browser that accepts it.
set(served index.html hoofshot.js hoofshot.wasm manifest.webmanifest)
# The icons count towards the version but are not worth compressing.
set(icons icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png)
set(contents "")
foreach(f IN LISTS served icons)
  file(SHA256 ${DIR}/${f} sum)
  string(APPEND contents "${f} ${sum}\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING "${version}" 0 16 WEB_VERSION)
configure_file(${PAGE}/sw.js.in ${DIR}/sw.js @ONLY)
foreach(f IN LISTS served ITEMS sw.js)
  execute_process(COMMAND gzip -9 -n -k -f ${DIR}/${f} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${DIR}/${f}")
  endif()
endforeach()
