import { op } from "../operation";
import type { Id, IsoTime } from "./records";

export type LabEventKind = "entered" | "returned" | "window_blurred" | "left_fullscreen";

export interface LabEventDelivery {
  clientEventId: string;
  kind: LabEventKind;
  occurredAt: IsoTime;
}

export interface LabEventReceipt {
  accepted: number;
  ignored: number;
}

export const labEvents = {
  record: op<(schoolId: Id, attemptId: Id, events: LabEventDelivery[]) => LabEventReceipt>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/lab-events",
    args: ["schoolId", "attemptId", "events"],
    body: ["events"],
    value: "body",
  }),
};
