# Route side of the voyage calculation: route timing, distances, rates of exchange, the
# estimate's rates list and the credit calculator.
list(APPEND KOVRAN_CALC_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/route.cpp
    ${CMAKE_CURRENT_LIST_DIR}/route_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/roe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voycur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/credit.cpp
)
list(APPEND KOVRAN_CALC_LIBS kovran_estimate)
