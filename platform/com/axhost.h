// The container side of ActiveX controls: a site window that embeds one control. The site is
// the control's client site and in-place site (the control's window becomes a child of the
// site window, filling it, and follows its size) and the sink of the control's default
// event interface. Dialog templates create their ActiveX items through CreateControlSite
// once the class library turned on control containment; CWnd::CreateControl does the same.
#pragma once

#include <functional>
#include <string>

#include "platform/com/olectl.h"

namespace orvplat {

// Creates the control by class id (CoCreateInstance through the registry) and embeds it in
// a new child window of 'parent' with that id, style and rectangle (pixels). Null when the
// control cannot be created or activated, with *hr saying why; nothing is left behind then.
HWND CreateControlSite(REFCLSID clsid, DWORD style, const RECT& rect, HWND parent, int id, HRESULT* hr = nullptr);
// Embeds a control that exists already (the site takes a reference).
HWND CreateControlSiteFor(IUnknown* control, DWORD style, const RECT& rect, HWND parent, int id,
                          HRESULT* hr = nullptr);

// The same in steps, for a container that drives them itself (an FDT frame): an empty site
// window (a pop-up without a parent), then the control as its client (IOleObject::
// SetClientSite), its in-place activation in the window's client area (DoVerb, with the
// events connected), its deactivation (the control's window goes) and its closing (events
// disconnected, Close, no client site, the control let go). Each answers the control's
// HRESULT; S_FALSE when the step does not apply (no control, nothing active).
HWND CreateControlSiteWindow(DWORD style, const RECT& rect, HWND parent, int id);
HRESULT SiteSetControl(HWND site, IUnknown* control);
HRESULT SiteActivate(HWND site);
HRESULT SiteDeactivate(HWND site);
HRESULT SiteClose(HWND site);
// The control a site window holds (no reference is added), or null for other windows.
IUnknown* ControlOfSite(HWND site);
bool IsControlSite(HWND hwnd);

// Where a site sends the events its control fires: (site window, member id, arguments).
// Answers true when someone took the event. The class library installs one that looks the
// event up in the event sink map of the site window's parent.
using ControlEventHandler = std::function<bool(HWND site, DISPID dispid, DISPPARAMS* params)>;
void SetControlEventHandler(ControlEventHandler handler);

// Dialog items of class "ActiveX" become control sites from here on (the class library's
// AfxEnableControlContainer); a class id that does not parse, or a control that cannot be
// created, leaves a placeholder window and a log line.
void EnableControlSites();

}  // namespace orvplat
