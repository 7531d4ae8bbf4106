# In a ThreadSanitizer build: the shell's tests, the threaded tick counter
# among them, once more under the label "tsan", so CI can run just those.
if(KX52_SANITIZE STREQUAL "thread" AND TARGET test_shell)
  add_test(NAME tsan_shell COMMAND test_shell --gtest_filter=Shell.*)
  set_tests_properties(tsan_shell PROPERTIES LABELS tsan TIMEOUT 300)
endif()
