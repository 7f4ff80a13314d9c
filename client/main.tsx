import "./styles/index.css";
import { appParts } from "./app/parts";
import { bootstrap } from "./core/boot/bootstrap";

bootstrap(appParts);
