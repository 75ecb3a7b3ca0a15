# Receipts dropped on an account, and a whole QIF file into a new document.
add_executable(mirvo-bench-receipts ReceiptsBench.cpp LedgerlessDocument.h)
target_include_directories(mirvo-bench-receipts PRIVATE ${PROJECT_SOURCE_DIR}/source/model/import/receipts/tests)
target_link_libraries(mirvo-bench-receipts PRIVATE mirvo_import Qt6::Gui benchmark::benchmark)

add_executable(mirvo-bench-newdocument NewDocumentBench.cpp LedgerlessDocument.h)
# Beside it ledger on the same journal, and SQLite inserting the same rows.
target_link_libraries(mirvo-bench-newdocument PRIVATE mirvo_bench_book mirvo_import mirvo_sqlite benchmark::benchmark)
target_include_directories(mirvo-bench-newdocument PRIVATE ${PROJECT_SOURCE_DIR}/source/model/import/newdocument)
target_compile_definitions(mirvo-bench-newdocument PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>")
# The new-document road in a process of its own, as the harness runs it.
add_dependencies(mirvo-bench-newdocument mirvo-probe)
