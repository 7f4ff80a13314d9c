import type { DemoOperations } from "../routes/route";
import {
  attestConsent,
  consents,
  dataRequests,
  decideDataRequest,
  grantLogoUpload,
  readProfile,
  removeLogo,
  setLogo,
  settings,
  updateProfile,
  updateSettings,
  withdrawConsent,
} from "./operations";

// The school's own records: settings, profile and logo, consent and privacy requests.
export const schoolOperations: DemoOperations = {
  "schoolAdmin.settings": settings,
  "schoolAdmin.updateSettings": updateSettings,
  "profile.get": readProfile,
  "profile.update": updateProfile,
  "profile.grantLogoUpload": grantLogoUpload,
  "profile.setLogo": setLogo,
  "profile.removeLogo": removeLogo,
  "workspace.consents": consents,
  "workspace.attestConsent": attestConsent,
  "workspace.withdrawConsent": withdrawConsent,
  "workspace.dataRequests": dataRequests,
  "workspace.decideDataRequest": decideDataRequest,
};
