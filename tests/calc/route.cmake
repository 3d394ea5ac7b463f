# The route side's tests read and write real tables: they wait for the table engine.
if(NOT KOVRAN_ENGINE_BUILT)
    list(FILTER KOVRAN_CALC_TESTS EXCLUDE REGEX "tst_(route|dist|roe|credit)[^/]*\\.cpp$")
endif()
