<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: %1 [--help | --version]
Tamo, a Chinese typing-practice launcher: plays the package in the folder of its own
executable (an opening movie, then picture screens and five typing games).

  --help     show this text and exit
  --version  show the version and exit

Started without arguments, it needs a display of at least 1024 x 768 pixels. Each chosen
game is exported into the folder jextemp of the user&apos;s temporary folder ($TMPDIR when set).
</source>
        <translation>用法：%1 [--help | --version]
中文打字樂園（Tamo）：中文打字練習的啟動程式，播放它所在資料夾中的套件
（開場動畫，然後是圖片畫面和五個打字遊戲）。

  --help     顯示這段說明後結束
  --version  顯示版本後結束

不帶參數啟動時，需要至少 1024 x 768 像素的螢幕。每個選擇的遊戲會匯出到
使用者暫存資料夾（有設定 $TMPDIR 時就是它）中的 jextemp 資料夾。
</translation>
    </message>
    <message>
        <source>%1: unexpected argument &apos;%2&apos; (try &apos;%1 --help&apos;)
</source>
        <translation>%1：無法識別的參數「%2」（請試試「%1 --help」）
</translation>
    </message>
    <message>
        <source>tamo: warning: running as root, so the web engine&apos;s sandbox is turned off
</source>
        <translation>tamo：警告：以 root 身分執行，因此關閉了網頁引擎的沙箱
</translation>
    </message>
    <message>
        <source>Tamo (中文打字樂園), a Chinese typing-practice launcher.
</source>
        <translation>中文打字樂園（Tamo），中文打字練習的啟動程式。
</translation>
    </message>
</context>
<context>
    <name>DictionaryKeys</name>
    <message>
        <source>The settings file &quot;%1&quot; does not exist.</source>
        <translation>設定檔「%1」不存在。</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; cannot be read.</source>
        <translation>無法讀取設定檔「%1」。</translation>
    </message>
    <message>
        <source>No dictionary key: set Key in the [Dictionary] group of &quot;%1&quot;.</source>
        <translation>沒有字典密碼：請在「%1」的 [Dictionary] 群組中設定 Key。</translation>
    </message>
</context>
<context>
    <name>GameData</name>
    <message>
        <source>Cannot find game%1 data: %2 not found.</source>
        <translation>找不到遊戲 %1 的資料：沒有 %2。</translation>
    </message>
    <message>
        <source>Cannot find game%1 data: %2 holds no text file (.txt).</source>
        <translation>找不到遊戲 %1 的資料：%2 沒有文字檔（.txt）。</translation>
    </message>
    <message>
        <source>Error loading game1 data: %1 holds %2 usable pictures (PNG files whose second character is a letter A to Z), %3 needed.</source>
        <translation>載入遊戲 1 的資料時出錯：%1 只有 %2 張可用的圖片（PNG 檔，檔名的第二個字是 A 至 Z 的字母），需要 %3 張。</translation>
    </message>
</context>
<context>
    <name>GameExporter</name>
    <message>
        <source>File: %1 not found.</source>
        <translation>找不到檔案：%1</translation>
    </message>
    <message>
        <source>File %1 not found.</source>
        <translation>找不到檔案：%1</translation>
    </message>
    <message>
        <source>File: %1 has too few usable lines: %2 found, %3 needed.</source>
        <translation>檔案 %1 可用的行數不足：只有 %2 行，需要 %3 行。</translation>
    </message>
</context>
<context>
    <name>ScreenBase</name>
    <message>
        <source>玩遊戲</source>
        <translation>玩遊戲</translation>
    </message>
    <message>
        <source>編輯內容</source>
        <translation>編輯內容</translation>
    </message>
    <message>
        <source>我的進度</source>
        <translation>我的進度</translation>
    </message>
    <message>
        <source>縱橫筆形</source>
        <translation>縱橫筆形</translation>
    </message>
    <message>
        <source>單字練習區</source>
        <translation>單字練習區</translation>
    </message>
    <message>
        <source>詞組訓練營</source>
        <translation>詞組訓練營</translation>
    </message>
    <message>
        <source>句子試煉場</source>
        <translation>句子試煉場</translation>
    </message>
    <message>
        <source>詩文挑戰站</source>
        <translation>詩文挑戰站</translation>
    </message>
    <message>
        <source>粵語</source>
        <translation>粵語</translation>
    </message>
    <message>
        <source>普通話</source>
        <translation>普通話</translation>
    </message>
    <message>
        <source>靜音</source>
        <translation>靜音</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>說明</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>注意：無法匯出遊戲。</source>
        <translation>注意：無法匯出遊戲。</translation>
    </message>
    <message>
        <source>The help page cannot be found: %1</source>
        <translation>找不到說明頁：%1</translation>
    </message>
</context>
<context>
    <name>clsSqlDb</name>
    <message>
        <source>The cryptography library cannot be initialised.</source>
        <translation>無法初始化加密程式庫。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a code dictionary (%2).</source>
        <translation>「%1」不是編碼字典（%2）。</translation>
    </message>
    <message>
        <source>The dictionary key in &quot;%1&quot; does not open &quot;%2&quot;.</source>
        <translation>「%1」中的字典密碼無法開啟「%2」。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a code dictionary.</source>
        <translation>「%1」不是編碼字典。</translation>
    </message>
    <message>
        <source>No dictionary is open.</source>
        <translation>沒有開啟任何字典。</translation>
    </message>
    <message>
        <source>Error: %1<byte value="xd"/>
%2</source>
        <translation>錯誤：%1<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>content::Checker</name>
    <message>
        <source>error: %1: %2</source>
        <translation>錯誤：%1：%2</translation>
    </message>
    <message>
        <source>warning: %1: %2</source>
        <translation>警告：%1：%2</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>File not exists: %1</source>
        <translation>檔案不存在：%1</translation>
    </message>
</context>
<context>
    <name>frmShowSwf</name>
    <message>
        <source>離開</source>
        <translation>離開</translation>
    </message>
    <message>
        <source>This game cannot be played.</source>
        <translation>這個遊戲無法播放。</translation>
    </message>
</context>
<context>
    <name>modFSO</name>
    <message>
        <source>%1 正在使用，請選擇其他路徑儲存。</source>
        <translation>%1 正在使用，請選擇其他路徑儲存。</translation>
    </message>
</context>
<context>
    <name>modMain</name>
    <message>
        <source>請檢查一下是否已經關閉所有有關的程式.</source>
        <translation>請檢查一下是否已經關閉所有有關的程式.</translation>
    </message>
    <message>
        <source>This application required %1 x %2 or above screen resolution.</source>
        <translation>本程式需要 %1 x %2 或以上的螢幕解析度。</translation>
    </message>
</context>
<context>
    <name>tamo-check</name>
    <message>
        <source>usage: tamo-check PACKAGE_FOLDER
       tamo-check --record [RECORD_FILE]
</source>
        <translation>用法：tamo-check 套件資料夾
      tamo-check --record [學習紀錄檔]
</translation>
    </message>
</context>
</TS>
