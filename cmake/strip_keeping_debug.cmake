# quorvel_strip_keeping_debug_information(TARGET): after each link the program is stripped of
# its debug information, which is kept beside it as TARGET_FILE.debug (linked by name through
# .gnu_debuglink, where a debugger looks for it). What ships is the stripped program.
function(quorvel_strip_keeping_debug_information target)
    if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
        message(FATAL_ERROR "objcopy and strip are needed to strip ${target}")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
                $<TARGET_FILE:${target}>.debug
        COMMAND ${CMAKE_STRIP} --strip-debug --strip-unneeded $<TARGET_FILE:${target}>
        COMMAND ${CMAKE_COMMAND} -E chdir $<TARGET_FILE_DIR:${target}> ${CMAKE_OBJCOPY}
                --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
                $<TARGET_FILE_NAME:${target}>
        COMMENT "Stripping ${target}, its debug information kept in $<TARGET_FILE_NAME:${target}>.debug"
        VERBATIM)
endfunction()
