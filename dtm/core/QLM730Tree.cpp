// The navigation tree of the main presentation object: which groups and items exist for the
// bus, the device's variant and state, and how the tree follows a change (factory tree opened
// or closed, connection, sensor code, function blocks going live or not).
#include <algorithm>
#include <array>

#include "dtm/core/QLM730POOCX.h"
#include "platform/mfc/modulestate.h"

namespace {

// The tree groups both hooks read at their start and write back at their end. Group 45 is the
// item "FF Block View" inside Online Diagnostics.
class TreeGroups {
public:
    explicit TreeGroups(OrvFDT::DTMPOTreeGroupMap& map) : m_map(map)
    {
        for (Entry& e : Entries())
            m_map.Lookup(e.id, e.item);
    }
    void Write()
    {
        for (Entry& e : Entries())
            m_map.SetAt(e.id, e.item);
    }

    HTREEITEM parameterization = nullptr;  // 1
    HTREEITEM online = nullptr;            // 40
    HTREEITEM blocks = nullptr;            // 45
    HTREEITEM report = nullptr;            // 130
    HTREEITEM advanced = nullptr;          // 140
    HTREEITEM calibration = nullptr;       // 160
    HTREEITEM factory = nullptr;           // 170

private:
    struct Entry {
        int id;
        HTREEITEM& item;
    };
    std::array<Entry, 7> Entries()
    {
        return {{{1, parameterization},
                 {40, online},
                 {45, blocks},
                 {130, report},
                 {140, advanced},
                 {160, calibration},
                 {170, factory}}};
    }

    OrvFDT::DTMPOTreeGroupMap& m_map;
};

// One hook's work on the tree, with what the device's state says about it. Every removal sets
// the reselect flag (when there is one) if it takes the selected item with it.
class TreeWork {
public:
    TreeWork(QLM730POOCX& po, bool* reselect) : m_po(po), m_doc(po.Document()), m_reselect(reselect)
    {
        fieldbus = m_doc.IsRunningWithFFh1();
        electronics0 = m_doc.m_nElectronics == 0;
        electronics1 = m_doc.m_nElectronics == 1;
        analog = m_doc.m_bAnalogOutput != 0;
        autoRange = m_doc.m_bAutoRange != 0;
    }

    HTREEITEM Item(const char* caption, HTREEITEM parent, int id, HTREEITEM after = nullptr)
    {
        return m_po.OnInsertTreeItem(caption, parent, id, after);
    }
    HTREEITEM Page(const char* caption, HTREEITEM parent, int id, HTREEITEM after = nullptr)
    {
        return m_po.OnInsertItemPage(caption, parent, id, after);
    }
    HTREEITEM Child(int id, HTREEITEM parent) { return parent ? m_po.OnGetTreeItem(id, parent) : nullptr; }

    // Before 'item' goes: the selection goes with it when it is the item or inside it.
    void Follow(HTREEITEM item)
    {
        if (!m_reselect || !item)
            return;
        for (HTREEITEM h = m_po.OnGetSelectedItem(); h; h = m_po.OnGetParentItem(h))
            if (h == item) {
                *m_reselect = true;
                return;
            }
    }
    // A group or an item page with its pages.
    void RemoveGroup(HTREEITEM& item, int id)
    {
        if (!item)
            return;
        Follow(item);
        m_po.OnDeleteItemPage(item, id);
    }
    void Remove(HTREEITEM item)
    {
        if (!item)
            return;
        Follow(item);
        m_po.OnDeleteTreeItem(item);
    }

    // ---- the groups as they are built
    void BuildParameterization(HTREEITEM& group)
    {
        group = Item("Parameterization", TVI_ROOT, 1, TVI_FIRST);
        Page("Identifier", group, 2);
        Page("Input", group, 3);
        Page("Characterization", group, 4);
        Page("Output", group, 5);
        Page("Range Limit", group, 6);
        if (electronics0)
            Page("Failsafe", group, 7);
        Page("Exterior", group, 8);
        if (fieldbus)
            Page("Alarm Mapping", group, 12);
        else if (electronics0)
            Page("Alarm Level", group, 11);
        Page("LCD", group, 13);
        m_po.InsertSensorItems(false, group);
    }

    void BuildOnlineDiagnostics(TreeGroups& groups, bool afterParameterization)
    {
        HTREEITEM& group = groups.online;
        group = Item("Online Diagnostics", TVI_ROOT, 40, afterParameterization ? groups.parameterization : TVI_FIRST);
        Item("Overview", group, 41);
        Item("Block Diagram", group, 42);
        if (fieldbus) {
            groups.blocks = Item("FF Block View", group, 43);
            Item("TD Block", groups.blocks, 47);
            WalkBlocks(groups.blocks, nullptr);
            Item("Block Link", groups.blocks, 46);
        }
        Item("Trend View", group, 54);
        Item("Status List", group, 55);
        Item("Status View", group, 56);
        if (!fieldbus)
            Item("Ext. Status View", group, 57);
    }

    void BuildReport(HTREEITEM& group)
    {
        group = Item("Report", TVI_ROOT, 130);
        Item("Device Report", group, 131);
        Item("Parameter List", group, 132);
    }

    void BuildAdvanced(HTREEITEM& group)
    {
        group = Item("Advanced", TVI_ROOT, 140);
        Item("Write Protect", group, 141);
        if (electronics0)
            Item("SIL Mode", group, 142);
        Item("Config Mode", group, 143);
        if (analog && electronics0) {
            Item("Simulation mA", group, 145);
            Item("Return From Failsafe", group, 148);
        }
        if (electronics0)
            Item("Error State Test", group, 146);
        if (!fieldbus)
            Item("Language Download", group, 149);
        Item("Reset Status", group, 151);
        Item("Restore Factory", group, 153);
        Item("Restart Device", group, 155);
        if (!autoRange)
            Item("Adapt Range", group, 150);
        if (fieldbus)
            Item("FF Block Mode", group, 188);
    }

    void BuildCalibration(HTREEITEM& group)
    {
        group = Item("Calibration", TVI_ROOT, 160);
        Item("User ReZero", group, 161);
    }

    void BuildFactory(HTREEITEM& group)
    {
        group = Item("Factory", TVI_ROOT, 170);
        Page("Basic Config", group, 171);
        Page("Identifier", group, 174);
        Page("Input", group, 175);
        Page("Output", group, 177);
        Page("Range Limit", group, 178);
        Page("Exterior", group, 180);
        Page("LCD", group, 182);
        m_po.InsertSensorItems(true, group);
        // The functions that belong to one device wait while the next device is prepared.
        const bool device = !m_po.GetNextDeviceFlag();
        if (device) {
            Item("Fingerprint", group, 183);
            if (analog && electronics0)
                Item("mA Calibration", group, 186);
            Item("Sensor Trim", group, 185);
            Item("ReZero", group, 184);
            if (electronics1)
                Item("Comm Test", group, 187);
        }
        if (!fieldbus && m_po.OnGetFactorySettingReady())
            Item("Cloning", group, 189);
        if (m_po.IsSettingEnable(2))
            Item("Access Code", group, 190);
    }

    // ---- following a change
    // An item of the group goes after the anchor when it is missing; either way it is the next
    // anchor, so that what comes back keeps the order of a fresh build.
    void Place(const char* caption, HTREEITEM group, int id, HTREEITEM& anchor)
    {
        HTREEITEM item = Child(id, group);
        if (!item)
            item = Item(caption, group, id, anchor);
        if (item)
            anchor = item;
    }

    // The sensor items of a group follow a sensor code the tree does not show yet.
    void FollowSensorCode(bool factoryTree, HTREEITEM group)
    {
        const int code = m_doc.m_nSensorCode;
        if (code == m_doc.m_nTreeSensorCode)
            return;
        Follow(Child(factoryTree ? 172 : 9, group));
        m_po.InsertSensorItems(factoryTree, group);
        m_doc.m_nTreeSensorCode = code;
        m_po.OnSensorTypeChanged(static_cast<BYTE>(code));
    }

    void FollowFactory(HTREEITEM group)
    {
        FollowSensorCode(true, group);
        if (m_po.GetNextDeviceFlag()) {
            for (int id : {183, 186, 185, 184, 187})
                Remove(Child(id, group));
        } else {
            // Missing functions go back in their order after the parameter pages.
            HTREEITEM anchor = Child(182, group);
            if (!anchor)
                anchor = Child(180, group);
            Place("Fingerprint", group, 183, anchor);
            if (analog && electronics0)
                Place("mA Calibration", group, 186, anchor);
            else
                Remove(Child(186, group));
            Place("Sensor Trim", group, 185, anchor);
            Place("ReZero", group, 184, anchor);
            if (electronics1)
                Place("Comm Test", group, 187, anchor);
        }
        HTREEITEM access = Child(190, group);
        if (!m_po.IsSettingEnable(2))
            Remove(access);
        else if (!access)
            Item("Access Code", group, 190);
    }

    void FollowAdvanced(HTREEITEM group)
    {
        Remove(Child(152, group));
        HTREEITEM former154 = Child(154, group);
        if (former154) {
            m_po.OnSetItemData(former154, 153);
            m_po.OnSetTreeItemText(former154, "Restore Factory");
        }
        if (autoRange)
            Remove(Child(150, group));
        else if (!Child(150, group))
            Item("Adapt Range", group, 150, former154);

        HTREEITEM anchor = Child(143, group);
        if (!anchor)
            anchor = Child(144, group);
        if (!anchor)
            anchor = Child(141, group);
        if (analog && electronics0)
            Place("Simulation mA", group, 145, anchor);
        else
            Remove(Child(145, group));
        if (!fieldbus)
            Place("Language Download", group, 149, anchor);
        if (!Child(151, group))
            Item("Reset Status", group, 151, anchor);
        if (!Child(143, group))
            Item("Config Mode", group, 143, Child(141, group));
    }

    // The items of the live function blocks (firmware revision 8) under 'parent': a missing
    // one goes after 'anchor' (appended without one) and becomes the anchor; one whose block
    // is not live goes. Without both ends of the block range nothing is walked, and the walk
    // stays within the document's block indices.
    void WalkBlocks(HTREEITEM parent, HTREEITEM anchor)
    {
        if (m_doc.m_nFirmwareRevision != 8)
            return;
        long first = 0, last = 0;
        if (!m_doc.GetVariable("_FirstFBlockIndex", &first) || !m_doc.GetVariable("_FBCount", &last))
            return;
        const long from = std::max<long>(first, CQLM730Doc::kFirstBlock);
        const long to = std::min<long>(last, CQLM730Doc::kLastBlock);
        for (long block = from; block <= to; ++block) {
            const int index = static_cast<int>(block);
            const bool live = m_po.GetLiveBlocks(index);
            m_doc.m_bBlockLive[index] = live ? 1 : 0;
            CString caption;
            int id = 0;
            m_doc.GetFBlockTreeItem(index, caption, id);
            if (!id)
                continue;  // the resource block has no item
            HTREEITEM item = Child(id, parent);
            if (live && !item) {
                item = Item(caption.GetString(), parent, id, anchor);
                if (anchor && item)
                    anchor = item;
            } else if (!live) {
                Remove(item);
            }
        }
    }

    bool fieldbus = false;
    bool electronics0 = false;
    bool electronics1 = false;
    bool analog = false;
    bool autoRange = false;

private:
    QLM730POOCX& m_po;
    CQLM730Doc& m_doc;
    bool* m_reselect;
};

}  // namespace

void QLM730POOCX::InsertSensorItems(bool factoryTree, HTREEITEM parent)
{
    if (!parent)
        return;
    const int anchorId = factoryTree ? 171 : 8;
    const int sensorId = factoryTree ? 172 : 9;
    const int displacerId = factoryTree ? 173 : 10;
    HTREEITEM sensor = OnGetTreeItem(sensorId, parent);
    if (sensor)
        OnDeleteItemPage(sensor, sensorId);
    sensor = OnInsertItemPage("Sensor", parent, sensorId, OnGetTreeItem(anchorId, parent));
    if (!OnGetTreeItem(displacerId, parent))
        OnInsertItemPage("Displacer", parent, displacerId, sensor);
}

int QLM730POOCX::OnDTMPOBuildTree(bool first, bool second, bool third)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    TreeGroups groups(OnGetTreeGroup());
    TreeWork tree(*this, nullptr);
    const bool online = isonline();
    int start = 3;
    if (first) {
        start = 1;
        if (!groups.parameterization) {
            tree.RemoveGroup(groups.factory, 170);
            tree.BuildParameterization(groups.parameterization);
        } else if (online) {
            tree.FollowSensorCode(false, groups.parameterization);
        }
    }
    if (online) {
        const bool startOnline = (GetFromDTMSetting() & (1u << 4)) != 0;
        if (second || third)
            start = startOnline ? 2 : 3;
        else if (first)
            start = startOnline ? 2 : 1;
        if (!groups.online)
            tree.BuildOnlineDiagnostics(groups, first);
    } else if (groups.online) {
        tree.Remove(groups.online);
        groups.online = nullptr;
        groups.blocks = nullptr;  // went with its group
    }
    if (!groups.report)
        tree.BuildReport(groups.report);
    if (online && first) {
        if (!groups.advanced)
            tree.BuildAdvanced(groups.advanced);
        if (!groups.calibration)
            tree.BuildCalibration(groups.calibration);
    }
    if (!online) {
        tree.Remove(groups.advanced);
        tree.Remove(groups.calibration);
        groups.advanced = groups.calibration = nullptr;
    }
    groups.Write();
    return start;
}

int QLM730POOCX::OnDTMPOUpdateTree(bool full, bool, bool, bool* reselect)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    TreeGroups groups(OnGetTreeGroup());
    TreeWork tree(*this, reselect);
    const bool factory = OnGetFactoryOpen();
    const bool online = isonline();
    if (full && factory) {
        tree.RemoveGroup(groups.parameterization, 1);
        if (!groups.factory)
            tree.BuildFactory(groups.factory);
        else
            tree.FollowFactory(groups.factory);
    } else if (full) {
        tree.RemoveGroup(groups.factory, 170);
        if (!groups.parameterization)
            tree.BuildParameterization(groups.parameterization);
        else
            tree.FollowSensorCode(false, groups.parameterization);
    }
    if (online) {
        if (tree.fieldbus && groups.blocks)
            tree.WalkBlocks(groups.blocks, tree.Child(46, groups.blocks));
        if (full && groups.advanced)
            tree.FollowAdvanced(groups.advanced);
        if (full && factory) {
            tree.Remove(groups.calibration);
            groups.calibration = nullptr;
        } else if (full && !groups.calibration) {
            tree.BuildCalibration(groups.calibration);
        }
    }
    groups.Write();
    // Without 'full' the factory state was not followed.
    return !full ? 0 : factory ? 4 : 1;
}
