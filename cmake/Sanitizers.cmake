# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build (CI's second run).
if(ENABLE_SANITIZERS)
    set(_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_sanitize_flags})
    add_link_options(-fsanitize=address,undefined)
endif()
