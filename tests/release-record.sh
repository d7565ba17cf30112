#!/usr/bin/env bash
# What dist/ holds beside the four release files, as a player or a rebuilder reads it:
#   1. SHA256SUMS names the four files and their four bills, and each sum holds;
#   2. each bill is an SPDX 2.3 document that describes its file by the file's SHA-256, made at
#      the commit's time, naming each part built in with its Debian source, version and licence
#      (the versions those the archive's licences/ names) as a Debian package URL; an archive's
#      bill lists exactly the files in it, with their checksums;
#   3. the build record names the commit, its time, the sums, and the versions of the compilers
#      and tools this machine has.
#   release-record.sh SOURCE
set -euo pipefail
source "$(dirname "$0")/harness.sh"
needs jq unzip
source_dir=$(realpath "$1")
dist=$source_dir/dist
name=ulk-lev-selector
releases=("$name-linux-x86_64" "$name-linux-x86_64.tar.gz" "$name-windows-x86_64.exe" "$name-windows-x86_64.zip")
expected=()
for file in "${releases[@]}"; do expected+=("$file" "$file.spdx.json"); done
commit=$(git -C "$source_dir" rev-parse HEAD)
created=$(date -u -d "@$(git -C "$source_dir" log -1 --format=%ct)" +%Y-%m-%dT%H:%M:%SZ)

# 1.
[ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort)" = "$(printf '%s\n' "${expected[@]}" | sort)" ] \
  || fail "SHA256SUMS names $(awk '{ print $2 }' "$dist/SHA256SUMS" | tr '\n' ' ')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "a sum in SHA256SUMS does not hold"
echo "ok: SHA256SUMS names the four releases and their bills, and holds"

# 2.
for file in "${releases[@]}"; do
  bill=$dist/$file.spdx.json
  sha=$(sha256sum "$dist/$file" | cut -d' ' -f1)
  jq -e --arg sha "$sha" --arg name "$file" --arg created "$created" '
    .spdxVersion == "SPDX-2.3" and .dataLicense == "CC0-1.0" and .name == $name
    and .creationInfo.created == $created and (.documentNamespace | endswith($sha))
    and ([.relationships[] | select(.relationshipType == "DESCRIBES")] == [{spdxElementId: "SPDXRef-DOCUMENT",
          relationshipType: "DESCRIBES", relatedSpdxElement: "SPDXRef-Release"}])
    and (.packages[] | select(.SPDXID == "SPDXRef-Release") | .checksums == [{algorithm: "SHA256", checksumValue: $sha}])' \
    "$bill" >/dev/null || fail "$file.spdx.json does not describe $file (SHA-256 $sha) as made at $created"
  # Every part: a Debian source, version and licence, a package URL of them, held by the release.
  jq -e '.relationships as $relationships | [.packages[] | select(.SPDXID != "SPDXRef-Release")] as $parts
    | ($parts | length) >= 5
    and all($parts[]; (.name | length > 0) and (.versionInfo | length > 0) and (.licenseDeclared | length > 0)
        and .externalRefs[0].referenceLocator == ("pkg:deb/debian/" + .name + "@" + (.versionInfo | @uri) + "?arch=source"))
    and all($parts[]; .SPDXID as $id | any($relationships[]; .relationshipType == "CONTAINS" and .relatedSpdxElement == $id))' \
    "$bill" >/dev/null || fail "$file.spdx.json lacks a part's source, version, licence or package URL"
  jq -r '.packages[] | select(.SPDXID != "SPDXRef-Release") | .name + " " + .versionInfo' "$bill" >"$work/$file.parts"
  grep -qx "qt6-base $(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/^[0-9]*://')" "$work/$file.parts" \
    || fail "$file.spdx.json does not name the qt6-base this machine's Debian has"
done

for archive in "$name-linux-x86_64.tar.gz" "$name-windows-x86_64.zip"; do
  rm -rf "$work/unpacked" && mkdir "$work/unpacked"
  case $archive in
    *.tar.gz) tar -C "$work/unpacked" -xzf "$dist/$archive" ;;
    *.zip) unzip -q -d "$work/unpacked" "$dist/$archive" ;;
  esac
  (cd "$work/unpacked" && find . -type f | sort | xargs sha256sum) >"$work/members"
  jq -r '.files[] | (.checksums[] | select(.algorithm == "SHA256") | .checksumValue) + "  " + .fileName' \
    "$dist/$archive.spdx.json" | sort -k2 >"$work/billed"
  diff <(sort -k2 "$work/members") "$work/billed" || fail "$archive.spdx.json does not list the archive's files as they are"
  # The versions the bill names are those of the licences the archive carries.
  for kept in "$work"/unpacked/licences/*/version; do
    grep -qxF "$(cat "$kept")" "$work/$archive.parts" \
      || fail "$archive.spdx.json does not name $(cat "$kept"), which its licences/ carries"
  done
done
echo "ok: each bill describes its file by its SHA-256 and names every part; the archives' bills list their files"

# 3.
record=$dist/$name.buildinfo
grep -q "^Version: $commit" "$record" || fail "the build record does not name the commit $commit"
grep -qx "Source-Date-Epoch: $(git -C "$source_dir" log -1 --format=%ct)" "$record" || fail "the build record lacks the commit's time"
while read -r sum file; do
  grep -qE "^ $sum [0-9]+ $file\$" "$record" || fail "the build record lacks the sum of $file"
done <"$dist/SHA256SUMS"
for tool in g++-12 nasm cmake binutils-mingw-w64-x86-64; do
  grep -qx " $tool (= $(dpkg-query -W -f='${Version}' "$tool")),\?" "$record" || fail "the build record lacks $tool's version"
done
echo "ok: the build record names the commit, its time, the sums and the tools' versions"
