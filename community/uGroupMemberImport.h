#pragma once
// "批量添加成员" and "分发成员" of a managed group: cards made from a template for the rows of a
// member list are uploaded into the group, and the group's cards are handed to their holders.
// Both run on the card job thread under the page's wait dialog.
class TfmGroup;
struct tagEnumGroupParam;

// Rows with a mobile number become cards; the end message counts the cards the group took, the
// rows skipped and those that failed (unreadable, not generated or refused by the group).
void ImportGroupMembers(TfmGroup *page, tagEnumGroupParam &group);
void DistributeGroupMembers(TfmGroup *page, tagEnumGroupParam &group);
