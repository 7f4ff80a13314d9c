import { ok } from "../result";
import type { FrameDeps } from "./deps";
import { useScreenRead } from "../ui/useScreenRead";

/**
 * Unread notifications of the member's school, read again on every route change; 0 while
 * loading, after a failure, or for a member without the notifications command.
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
  if (!enabled || state.kind !== "ready") return 0;
  const list = Array.isArray(state.value.notifications) ? state.value.notifications : [];
  return list.filter((entry) => entry.schoolId === schoolId && entry.readAt === null).length;
}
