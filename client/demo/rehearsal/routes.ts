import type { DemoOperations } from "../routes/route";
import { readRehearsal, submitBlock } from "./operations";

// Board rehearsals of class tests: the reading preview and the section-by-section submits.
export const rehearsalOperations: DemoOperations = {
  "rehearsal.state": readRehearsal,
  "rehearsal.submitBlock": submitBlock,
};
