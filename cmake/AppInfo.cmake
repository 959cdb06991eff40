# What the application knows of itself; filled into the generated AppInfo header.
set(LEXORA_APP_NAME "Lexora" CACHE STRING "Application name")
set(LEXORA_BUILD_NUMBER "1" CACHE STRING "Build number")
set(LEXORA_APP_IDENTIFIER "app.lexora.mac" CACHE STRING "Application identifier")
set(LEXORA_UPDATE_FEED_URL "" CACHE STRING "Update feed address; empty: no updates")
set(LEXORA_UPDATE_PUBLIC_KEY "" CACHE STRING "Public key that signs the update feed")
set(LEXORA_REPORT_ENDPOINT "" CACHE STRING "Error-report endpoint; empty: nothing is ever sent")
set(LEXORA_MESSAGES_URL "https://api.anthropic.com" CACHE STRING "Cloud language-model service")
set(LEXORA_RATES_URL "https://open.er-api.com" CACHE STRING "Currency-rate service")

set(LEXORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/AppInfo.h.in ${LEXORA_GENERATED_DIR}/AppInfo.h @ONLY)
add_library(lexora_appinfo INTERFACE)
target_include_directories(lexora_appinfo INTERFACE ${LEXORA_GENERATED_DIR})
