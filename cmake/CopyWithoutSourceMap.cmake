# cmake -DFROM=<file> -DTO=<file> -P CopyWithoutSourceMap.cmake
# Copies a script without its "//# sourceMappingURL=" line.
file(READ "${FROM}" text)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" text "${text}")
file(WRITE "${TO}" "${text}")
