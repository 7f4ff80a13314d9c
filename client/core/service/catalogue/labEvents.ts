import { num, record } from "../shape";
import { read } from "../mapping";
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

// How each answer is read.
export const labEventReceiptShape = record<LabEventReceipt>({
  accepted: num,
  ignored: num,
});

export const labEvents = {
  record: op<(schoolId: Id, attemptId: Id, events: LabEventDelivery[]) => LabEventReceipt>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/lab-events",
    args: ["schoolId", "attemptId", "events"],
    body: ["events"],
    value: read(labEventReceiptShape),
  }),
};
