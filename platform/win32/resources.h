// Resources: string tables, dialog templates, icons, bitmaps, cursors, menus and data
// (type libraries, registry scripts) kept in reviewable XML resource files.
//
// A holder of resources is an HINSTANCE: either a loaded module to which its own
// resources were attached (a module's dialog 1000, its type library), or a resource file
// opened on its own (a satellite of a module base name and language). Lookups by id go
// along one ordered chain per module state:
//   1. the state's resource handle, then its instance handle;
//   2. resource libraries attached to the state (the satellites), in attach order;
//   3. extension libraries that joined the state (CDynLinkLibrary), in join order;
//   4. when the state is a module's own, the same lists of the process state;
//   5. the class library's own strings.
// CString::LoadString, AfxFindResourceHandle and dialog creation all use this chain.
//
// File format (UTF-8; DTDs and entities are refused):
//   <resources>
//     <string id="34702">Missing resource libraries: </string>
//     <dialog id="1009" style="WS_CHILD|DS_SETFONT" rect="0,0,348,213" caption="" font="Microsoft Sans Serif,8">
//       <control class="edit" id="3510" style="ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP" rect="10,10,40,12"/>
//       <control class="button" id="3511" text="&amp;Auto" style="BS_AUTORADIOBUTTON|WS_GROUP" rect="..."/>
//       <control class="ActiveX" id="1003" clsid="{...}" rect="..."/>
//       <control class="combobox" id="3607" style="CBS_DROPDOWNLIST" rect="..."><entry>Off</entry></control>
//     </dialog>
//     <icon id="273" file="icons/error.ico"/>  <bitmap id="135" file="bitmaps/head12.bmp"/>
//     <menu id="139"><popup text="Log"><item id="2300" text="All" checked="true"/><separator/></popup></menu>
//     <data type="TYPELIB" id="1" file="x.tlb"/>  <data type="REGISTRY" id="101">HKCR { ... }</data>
//   </resources>
// Ids are decimal or 0x-hex; a resource may be named instead with name="...". Styles are
// symbol names and numbers joined by '|'. Controls get WS_CHILD and, unless hidden="true",
// WS_VISIBLE. Files named by resources are relative to the resource file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/dialogtemplate.h"
#include "platform/win32/locale.h"
#include "platform/win32/window.h"

struct AFX_MODULE_STATE;

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

// Looks in that one holder (null: the program). Missing: null and ERROR_RESOURCE_*.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
// The bytes of a found resource: file resources as stored; a dialog as its DLGTEMPLATE
// header (styles, item count, rectangle in dialog units); a string block as 16
// length-prefixed UTF-16 strings; inline data as its UTF-8 text; a menu as its XML.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
// A string of that holder, cut to the buffer without splitting a character; answers
// the bytes copied, 0 when the id is missing.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

namespace orvplat {

// --- Holders ---
// Opens a resource file; null and *error (with file and line) when it is missing or malformed.
HINSTANCE LoadResourceFile(const std::string& path, std::string* error = nullptr);
HINSTANCE LoadResourceText(std::string_view xml, const std::string& sourceName, std::string* error = nullptr);
bool FreeResourceFile(HINSTANCE holder);
bool IsResourceFile(HINSTANCE holder);
std::string ResourceFilePath(HINSTANCE holder);

// A module's own resources, attached to its instance handle (replacing earlier ones).
bool AttachModuleResourceFile(HINSTANCE module, const std::string& path, std::string* error = nullptr);
bool AttachModuleResourceText(HINSTANCE module, std::string_view xml, const std::string& sourceName,
                              std::string* error = nullptr);
void DetachModuleResources(HINSTANCE module);

// --- Satellites ---
// "en", "de", ... for a language id's primary language ("lang0x" + hex when unknown).
std::string LanguageTag(LANGID language);
// "<base>.<tag>.xml"
std::string SatelliteFileName(const std::string& baseName, LANGID language);
// Opens <folder>/<base>.<tag>.xml for the language, else for the fallback language.
// *loaded receives the language found; null and *error naming every file tried when none opens.
HINSTANCE LoadSatellite(const std::string& folder, const std::string& baseName, LANGID language,
                        LANGID fallback, std::string* error = nullptr, LANGID* loaded = nullptr);

// --- The chain (state null: the current module state) ---
void AttachResourceLibrary(HINSTANCE holder, AFX_MODULE_STATE* state = nullptr);
void DetachResourceLibrary(HINSTANCE holder, AFX_MODULE_STATE* state = nullptr);
void AddExtensionLibrary(HINSTANCE holder, AFX_MODULE_STATE* state = nullptr);
void RemoveExtensionLibrary(HINSTANCE holder, AFX_MODULE_STATE* state = nullptr);
std::vector<HINSTANCE> ResourceChain(AFX_MODULE_STATE* state = nullptr);
// The first holder along the chain that has the resource, or null.
HINSTANCE FindResourceHolder(LPCSTR name, LPCSTR type, AFX_MODULE_STATE* state = nullptr);
bool LoadChainString(UINT id, std::string& text, AFX_MODULE_STATE* state = nullptr);
// Strings of the class library itself, found after everything else.
void AddBuiltInString(UINT id, const std::string& text);

// --- Structured resources ---
const DialogTemplate* FindDialogTemplate(HINSTANCE holder, LPCSTR name);
// Along the chain; *holder receives where it was found.
const DialogTemplate* FindDialogTemplateInChain(LPCSTR name, HINSTANCE* holder = nullptr);

struct MenuTemplateItem {
    UINT id = 0;
    std::string text;
    bool popup = false;
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuTemplateItem> items;
};
struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuTemplateItem> items;
};
const MenuTemplate* FindMenuTemplate(HINSTANCE holder, LPCSTR name);

// Full path of the file a bitmap, icon, cursor or data resource names.
bool FindResourceFilePath(HINSTANCE holder, LPCSTR name, LPCSTR type, std::string& path);

// What an icon or cursor handle stands for.
struct IconResource {
    HINSTANCE holder = nullptr;
    UINT id = 0;
    std::string file;      // resource icons
    std::string standard;  // standard ones: "IDI_ERROR", "IDC_WAIT", ...
    bool cursor = false;
};
bool GetIconResource(HICON icon, IconResource& info);

// Text of a resource name for messages: "#1000" or the name.
std::string ResourceNameText(LPCSTR name);

}  // namespace orvplat
