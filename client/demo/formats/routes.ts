import type { DemoOperations } from "../routes/route";
import {
  approve,
  compile,
  readDefaults,
  fork,
  readFormat,
  listFormats,
  publish,
  checkFormat,
  setDefault,
  updateDraft,
} from "./operations";

export const formatOperations: DemoOperations = {
  "teacherAuthoring.formats": listFormats,
  "workspace.publishedFormats": listFormats,
  "teacherFormats.fork": fork,
  "teacherFormats.format": readFormat,
  "teacherFormats.updateDraft": updateDraft,
  "teacherFormats.compile": compile,
  "teacherFormats.approve": approve,
  "teacherFormats.publish": publish,
  "teacherFormats.defaults": readDefaults,
  "teacherFormats.setDefault": setDefault,
  "teacherFormats.readiness": checkFormat,
};
