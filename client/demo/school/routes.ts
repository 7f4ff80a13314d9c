import { json } from "../http";
import type { DemoOperations } from "../routes/route";
import { adminWith, anyMember } from "./access";
import { attestConsent, consentLedger, withdrawConsent } from "./consent";
import { dataRequests, decideDataRequest } from "./dataRequests";
import { grantLogoUpload, profileView, removeLogo, setLogo, updateProfile } from "./profile";
import { updateSettings } from "./settings";

export const schoolOperations: DemoOperations = {
  // Every member reads the settings: the school's default language comes from here.
  "schoolAdmin.settings": anyMember(({ world }) => json(200, structuredClone(world.data.settings))),
  "schoolAdmin.updateSettings": adminWith("school.admin", updateSettings),
  // The brand of every persona is read from here.
  "profile.get": anyMember(({ world, origin }) => json(200, profileView(world, origin))),
  "profile.update": adminWith("school.admin", updateProfile),
  "profile.grantLogoUpload": adminWith("school.admin", grantLogoUpload),
  "profile.setLogo": adminWith("school.admin", setLogo),
  "profile.removeLogo": adminWith("school.admin", removeLogo),
  "workspace.consents": adminWith(null, ({ world }, caller) =>
    json(200, consentLedger(world, caller.schoolId)),
  ),
  "workspace.attestConsent": adminWith("students.manage", attestConsent),
  "workspace.withdrawConsent": adminWith("students.manage", withdrawConsent),
  "workspace.dataRequests": adminWith(null, ({ world }, caller) =>
    json(200, { items: dataRequests(world, caller.schoolId) }),
  ),
  "workspace.decideDataRequest": adminWith("students.manage", decideDataRequest),
};
