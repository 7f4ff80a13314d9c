import type { SessionSnapshot } from "../attempt/snapshot";
import type { SaveStatus } from "../sync/queue";

/** What the status line says; `notKept` when neither the service nor this computer holds answers. */
export type PlayerStatus = SaveStatus | "notKept";

// "Kept on this computer" is said only while it is true: answers waiting for the service with no
// device copy written are in this window alone, and closing it loses them.
export function playerStatus(
  snap: Pick<SessionSnapshot, "status" | "rejected" | "copyMissing">,
  online: boolean,
): PlayerStatus {
  let status: SaveStatus = !online && snap.status === "unsaved" ? "offline" : snap.status;
  if (status === "saved" && snap.rejected.length > 0) status = "unsaved";
  if (snap.copyMissing && (status === "offline" || status === "unsaved")) return "notKept";
  return status;
}
