# Fetches the About panel's typeface from the npm registry, checks it and unpacks the files the build
# uses. Run with cmake -P; NPM, DIR and optionally TARBALL (an already downloaded copy) are given with -D.
cmake_minimum_required(VERSION 3.22)

set(package source-sans-pro)
set(version 2.45.0)
set(expected_sha256 d629393007c111861c9499fbfccaeeb74e822c5d1d5276f46f63df11e34c6ef8)
set(tarball ${DIR}/${package}-${version}.tgz)

file(MAKE_DIRECTORY ${DIR})
if(TARBALL AND EXISTS ${TARBALL})
    file(COPY_FILE ${TARBALL} ${tarball} ONLY_IF_DIFFERENT)
endif()
if(EXISTS ${tarball})
    file(SHA256 ${tarball} actual)
    if(NOT actual STREQUAL expected_sha256)
        file(REMOVE ${tarball})
    endif()
endif()
if(NOT EXISTS ${tarball})
    execute_process(COMMAND ${NPM} pack ${package}@${version} --silent
        WORKING_DIRECTORY ${DIR}
        RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS ${tarball})
        message(FATAL_ERROR "npm pack ${package}@${version} failed")
    endif()
endif()
file(SHA256 ${tarball} actual)
if(NOT actual STREQUAL expected_sha256)
    message(FATAL_ERROR "${tarball}: SHA-256 ${actual}, expected ${expected_sha256}")
endif()

set(unpacked ${DIR}/unpacked)
file(REMOVE_RECURSE ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked}
    PATTERNS package/LICENSE.txt package/OTF/SourceSansPro-Regular.otf package/OTF/SourceSansPro-Semibold.otf
             package/OTF/SourceSansPro-Bold.otf)
# The bundle entry is named after its file: source_sans_pro.otf becomes source_sans_pro_otf.
file(COPY_FILE ${unpacked}/package/OTF/SourceSansPro-Regular.otf ${DIR}/source_sans_pro.otf)
file(COPY_FILE ${unpacked}/package/OTF/SourceSansPro-Semibold.otf ${DIR}/SourceSansPro-Semibold.otf)
file(COPY_FILE ${unpacked}/package/OTF/SourceSansPro-Bold.otf ${DIR}/SourceSansPro-Bold.otf)
file(COPY_FILE ${unpacked}/package/LICENSE.txt ${DIR}/SourceSansPro-LICENSE.txt)
file(REMOVE_RECURSE ${unpacked})
