#!/usr/bin/env bash
# Makes Debian's Noto CJK font stand in for the Chinese fonts of Windows in the Wine prefix, so the
# interface's texts show under Wine as they do on Windows.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
font="Noto Sans CJK SC"
for family in "Microsoft YaHei" "Microsoft YaHei UI" "SimSun" "NSimSun" "SimHei"; do
    "$here/wine-run.sh" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$family" /t REG_SZ \
        /d "$font" /f >/dev/null 2>&1
done
# Latin interface fonts fall back to it for the characters they lack.
for family in "Tahoma" "Segoe UI" "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
    "$here/wine-run.sh" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$family" /t REG_MULTI_SZ /d "NotoSansCJK-Regular.ttc,$font" /f >/dev/null 2>&1
done
