#!/bin/sh
# The executable needs the Qt Widgets runtime and the C and C++ runtimes, nothing else:
# compares its NEEDED entries with the exact list (libjpeg only where it is not linked in).
# It reads its window description without an XML reader: it refers to no QXmlStreamReader.
set -eu
exe=$1
expected="libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6 ld-linux-x86-64.so.2"
if [ "${2:-}" = shared-jpeg ]; then
  expected="$expected libjpeg.so.62"
fi
actual=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
wanted=$(printf '%s\n' $expected | sort | tr '\n' ' ')
if [ "$actual" != "$wanted" ]; then
  echo "NEEDED of $exe:"
  echo "  actual:   $actual"
  echo "  expected: $wanted"
  exit 1
fi
echo "NEEDED of $exe: $actual"
xml=$(nm -D --undefined-only "$exe" | grep -c QXmlStreamReader || true)
if [ "$xml" != 0 ]; then
  echo "$exe refers to QXmlStreamReader ($xml symbols)"
  exit 1
fi
echo "$exe refers to no QXmlStreamReader symbol"
