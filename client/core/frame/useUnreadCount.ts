import { useState } from "react";
import { ok } from "../result";
import type { FrameDeps } from "./deps";
import { useScreenRead } from "../ui/useScreenRead";

/**
 * Unread notifications of the member's school, read again on every route change; the last count
 * stays while it does, so the badge does not blink out on each move. 0 before the first answer,
 * after a failure, or for a member without the notifications command.
 */
export function useUnreadCount(
  deps: Pick<FrameDeps, "api">,
  schoolId: string,
  routeName: string,
  enabled: boolean,
): number {
  const { state } = useScreenRead(
    () => (enabled ? deps.api.notifications.list() : Promise.resolve(ok({ notifications: [] }))),
    [deps, schoolId, routeName, enabled],
  );
  const [last, setLast] = useState(0);
  if (!enabled || state.kind === "error") return 0;
  if (state.kind === "loading") return last;
  const list = Array.isArray(state.value.notifications) ? state.value.notifications : [];
  const count = list.filter((entry) => entry.schoolId === schoolId && entry.readAt === null).length;
  if (count !== last) setLast(count);
  return count;
}
