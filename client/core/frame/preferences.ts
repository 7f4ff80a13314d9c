import { defaultStorage, readItem, writeItem } from "../store/webStorage";

export const SIDEBAR_KEY = "vx-desktop-sidebar";

export type SidebarForm = "rail" | "full";

/** Anything but "rail", including an unreadable store, is the full sidebar. */
export function readSidebarForm(storage = defaultStorage()): SidebarForm {
  return readItem(storage, SIDEBAR_KEY) === "rail" ? "rail" : "full";
}

export function storeSidebarForm(form: SidebarForm, storage = defaultStorage()): void {
  writeItem(storage, SIDEBAR_KEY, form);
}
