import type { DemoOperations } from "../routes/route";
import {
  changeCapabilities,
  changeMemberRole,
  invitations,
  issueInvitation,
  members,
  revokeInvitation,
  setMemberStatus,
} from "./operations";

// The school's staff and students as its administrators manage them.
export const peopleOperations: DemoOperations = {
  "schoolAdmin.members": members,
  "schoolAdmin.invitations": invitations,
  "schoolAdmin.issueInvitation": issueInvitation,
  "schoolAdmin.revokeInvitation": revokeInvitation,
  "schoolAdmin.setMemberStatus": setMemberStatus,
  "schoolAdmin.changeMemberRole": changeMemberRole,
  "workspace.changeCapabilities": changeCapabilities,
};
